# The two commands of this project:
#   make play   installs what is missing, builds, and opens the game in a window
#               (with no display it says so and runs the headless host instead)
#   make test   installs what is missing, builds, and runs every test
#   make bench  builds and prints the benchmark table (about 30 s once built; no timing is asserted)
# Set WERROR=ON to treat warnings as errors, SANITIZE=ON for AddressSanitizer and UBSan.

PACKAGES := cmake ninja-build g++ pkg-config libjsoncpp-dev libpugixml-dev libgtest-dev \
            libbenchmark-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev \
            fonts-noto-cjk xvfb xauth xdotool acl openbox
BUILD ?= build
WERROR ?= OFF
SANITIZE ?= OFF
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: play test bench build deps clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = "0" ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTUPPEL_WERROR=$(WERROR) -DTUPPEL_SANITIZE=$(SANITIZE)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/tuppel-bench --data $(BUILD)/bench-data --headless $(BUILD)/tuppel-headless $(ARGS)
	@if [ -x $(BUILD)/tuppel-draw-bench ]; then \
	  sh tests/support/with-xvfb.sh 1920x1080x24 $(BUILD)/tuppel-draw-bench --data $(BUILD)/bench-draw-data $(findstring --quick,$(ARGS)); \
	fi

play: build
	@headless() { \
	  echo "No display found: running the headless host instead (30 s of play, trace on stdout)."; \
	  $(BUILD)/tuppel-headless --pretty --seconds 30 --script - $(ARGS) < /dev/null; \
	}; \
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(BUILD)/tuppel-desktop ]; then \
	  $(BUILD)/tuppel-desktop $(ARGS); rc=$$?; \
	  if [ $$rc -eq 3 ]; then headless; else exit $$rc; fi; \
	else \
	  headless; \
	fi

clean:
	rm -rf $(BUILD)
