// TraceWriter: the headless host's record of a run, one record a line, each stamped with the host
// frame ("f") and host seconds ("t", three decimals). JSON objects by default, or plain text lines
// meant for people (--pretty).
#pragma once

#include <json/json.h>

#include <memory>
#include <ostream>
#include <string>

namespace headless {

class TraceWriter {
public:
    TraceWriter(std::ostream& out, bool pretty);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The host frame the next records belong to.
    void setFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }

    // Writes `record` (an object with at least "type") with "f" and "t" added, and flushes, so a
    // run that is killed keeps everything up to its last record.
    void write(Json::Value record);
    bool failed() const { return !out_; }

    // Host seconds of a frame, rounded to three decimals.
    static double secondsOf(long frame);

private:
    std::string prettyLine(const Json::Value& record) const;

    std::ostream& out_;
    bool pretty_;
    long frame_ = 0;
    std::unique_ptr<Json::StreamWriter> writer_;
};

}  // namespace headless
