// TraceWriter: the headless host's record of a run, one record a line, each stamped with the host
// frame ("f") and host seconds ("t", three decimals). JSON objects by default, or plain text lines
// meant for people (--pretty), which pass the terminal sink's escape wherever they are written.
#pragma once

#include <json/json.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>

namespace headless {

class TraceWriter {
public:
    // To `file`, or with none to standard output through the terminal sink.
    TraceWriter(std::ostream* file, bool pretty);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The host frame the next records belong to.
    void setFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }

    // Writes `record` (an object with at least "type") with "f" and "t" added, and flushes, so a
    // run that is killed keeps everything up to its last record.
    void write(Json::Value record);
    bool failed() const { return file_ ? !*file_ : failed_; }

    // For a record one of whose members is known only later (a flush's "written"): `record` is
    // stamped now, and it and every record after it wait until release(id) completes it, so the
    // trace keeps its order whenever the answer comes.
    void hold(unsigned long id, Json::Value record);
    // A record that belongs right after the held record `id` (after those put there before),
    // stamped with that record's frame and seconds.
    void writeAfter(unsigned long id, Json::Value record);
    // Sets `member` of the held record `id` and writes every record up to the next one held.
    void release(unsigned long id, const char* member, Json::Value value);
    // Writes whatever is still held, as it stands.
    void finish();

    // Host seconds of a frame, rounded to three decimals.
    static double secondsOf(long frame);

private:
    std::string prettyLine(const Json::Value& record) const;
    void stamp(Json::Value& record) const;
    void emit(const Json::Value& record);
    void drain();

    struct Held {
        unsigned long id = 0;  // 0: not held
        Json::Value record;
        std::vector<Json::Value> after;
    };
    std::deque<Held> waiting_;

    std::ostream* file_;
    bool pretty_;
    bool failed_ = false;
    long frame_ = 0;
    std::unique_ptr<Json::StreamWriter> writer_;
};

}  // namespace headless
