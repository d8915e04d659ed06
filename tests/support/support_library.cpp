// The harness library; see harness.h.
