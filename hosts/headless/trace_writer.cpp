/*
 * Turns records into trace lines and keeps them in the order they were made, even when one must
 * wait for a late value. A record is stamped first; with nothing waiting it goes straight to
 * emit(), otherwise it joins the queue `waiting_`. There a nonzero id blocks everything behind it
 * until release() or finish() sets it to 0 and drain() empties the queue from the front. emit()
 * alone does output, choosing between the file and the terminal and between JSON and the readable
 * form built by prettyLine(). The destructor calls finish(), so the stream passed in must outlive
 * the writer.
 */
#include "trace_writer.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/terminal.h"

namespace headless {

namespace {

// The empty indentation keeps a record on one line, which the one-record-a-line format depends on.
std::unique_ptr<Json::StreamWriter> makeWriter() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    // Three decimals are plenty for seconds, points and volumes, and keep float noise
    // (0.30000001192...) out of the trace.
    builder["precision"] = 3;
    // "decimal" counts digits after the point. Counting significant digits instead would cut
    // 12.345 to 12.3.
    builder["precisionType"] = "decimal";
    builder["emitUTF8"] = false;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

std::string compact(Json::StreamWriter& writer, const Json::Value& v) {
    std::ostringstream out;
    writer.write(v, &out);
    return out.str();
}

}  // namespace

TraceWriter::TraceWriter(std::ostream* file, bool pretty)
    : file_(file), pretty_(pretty), writer_(makeWriter()) {}

TraceWriter::~TraceWriter() {
    finish();
}

// Worked out from the frame number, not summed, so rounding never builds up: frame 1 gives 0.017,
// and frame 60 gives exactly 1, not 60 times 0.017.
double TraceWriter::secondsOf(long frame) {
    return std::round(static_cast<double>(frame) * 1000.0 / 60.0) / 1000.0;
}

// Reads `frame_` at the time of the call, so a record that waits in the queue keeps the frame it
// was made in. The cast picks one Json::Value constructor, since a plain long is ambiguous where
// it matches none of them exactly.
void TraceWriter::stamp(Json::Value& record) const {
    record["f"] = Json::Value(static_cast<Json::Int64>(frame_));
    record["t"] = secondsOf(frame_);
}

void TraceWriter::write(Json::Value record) {
    stamp(record);
    if (waiting_.empty()) {
        emit(record);
        return;
    }
    // Its id stays 0: complete, but it must not overtake the held record ahead of it.
    Held h;
    h.record = std::move(record);
    waiting_.push_back(std::move(h));
}

// `id` must not be 0, which marks a record as ready, and should differ from the ids still waiting,
// because lookups stop at the first match.
void TraceWriter::hold(unsigned long id, Json::Value record) {
    stamp(record);
    Held h;
    h.id = id;
    h.record = std::move(record);
    waiting_.push_back(std::move(h));
}

void TraceWriter::writeAfter(unsigned long id, Json::Value record) {
    for (Held& h : waiting_) {
        if (h.id != id) continue;
        record["f"] = h.record["f"];
        record["t"] = h.record["t"];
        h.after.push_back(std::move(record));
        return;
    }
    // No held record has this id, so this becomes an ordinary record with the current frame's
    // stamp.
    write(std::move(record));
}

// Completing a record doesn't always write it. With A (id 5), x, B (id 6), y queued, release(6)
// writes nothing as A still blocks the front; release(5) then writes A, x, B and y. An unknown id
// changes no record.
void TraceWriter::release(unsigned long id, const char* member, Json::Value value) {
    for (Held& h : waiting_) {
        if (h.id != id) continue;
        h.record[member] = std::move(value);
        h.id = 0;
        break;
    }
    drain();
}

void TraceWriter::drain() {
    while (!waiting_.empty() && waiting_.front().id == 0) {
        // Moved out before the pop, which destroys the queue's element.
        Held h = std::move(waiting_.front());
        waiting_.pop_front();
        emit(h.record);
        for (const Json::Value& r : h.after) emit(r);
    }
}

// A record still held is written without its late member. A second call finds the queue empty and
// does nothing.
void TraceWriter::finish() {
    for (Held& h : waiting_) h.id = 0;
    drain();
}

void TraceWriter::emit(const Json::Value& record) {
    if (file_ && !pretty_) {
        writer_->write(record, file_);
        *file_ << '\n';
    } else if (file_) {
        *file_ << engine::terminalText(prettyLine(record));
    } else {
        const bool written =
            pretty_ ? engine::writeTerminal(engine::TerminalStream::Out, prettyLine(record))
                    : engine::writeTerminalJson(compact(*writer_, record) + '\n');
        // One failed write keeps the flag set for good. For a file, failed() asks the stream
        // itself.
        failed_ = failed_ || !written;
        return;
    }
    file_->flush();
}

namespace {

// One record (or node of a dump), one line: a text's own line breaks are shown, not made.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

// Appends the node's line, then its children two spaces deeper: depth 0 starts at 4 spaces, depth
// 2 at 8. Usual values (scale 1, rotation 0, visible, opacity 255) are left out. A null tree adds
// nothing, which leads prettyLine() to print "(no scene)".
void prettyNode(Json::StreamWriter& w, const Json::Value& node, int depth, std::string& out) {
    if (!node.isObject()) return;
    std::string line(static_cast<std::size_t>(depth) * 2 + 4, ' ');
    line += node["class"].asString();
    line += " tag=" + compact(w, node["tag"]) + " z=" + compact(w, node["z"]);
    line += " pos=" + compact(w, node["pos"]) + " size=" + compact(w, node["size"]);
    line += " box=" + compact(w, node["box"]);
    const Json::Value& scale = node["scale"];
    if (scale.isArray() && (scale[0].asDouble() != 1 || scale[1].asDouble() != 1))
        line += " scale=" + compact(w, scale);
    if (node["rotation"].asDouble() != 0) line += " rotation=" + compact(w, node["rotation"]);
    if (!node["visible"].asBool()) line += " hidden";
    if (node["opacity"].asInt() != 255) line += " opacity=" + compact(w, node["opacity"]);
    if (node["picture"].isString()) line += " picture=" + node["picture"].asString();
    if (node["clip"].isObject())
        line +=
            " clip=" + node["clip"]["file"].asString() + " " + compact(w, node["clip"]["labels"]);
    if (node["text"].isString()) line += " text=" + compact(w, node["text"]);
    // Folded before its own line break is added, so a break inside a name can't split the node's
    // line.
    out += oneLine(line) + '\n';
    for (const Json::Value& child : node["children"]) prettyNode(w, child, depth + 1, out);
}

}  // namespace

// Starts with fixed columns so lines align: seconds in 9 places, the frame in 7, the type padded
// to 7. The returned text ends with its line break, so emit() adds none.
std::string TraceWriter::prettyLine(const Json::Value& r) const {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%9.3f %7lld  ", r["t"].asDouble(),
                  static_cast<long long>(r["f"].asInt64()));
    const std::string type = r["type"].asString();
    char label[16];
    std::snprintf(label, sizeof label, "%-7s", type.c_str());
    std::string line = std::string(stamp) + label;
    Json::StreamWriter& w = *writer_;
    if (type == "log") {
        line += r["text"].asString();
    } else if (type == "scene") {
        line += r["event"].asString() + " " + r["name"].asString();
    } else if (type == "effect") {
        line += r["op"].asString();
        if (!r["path"].asString().empty()) line += " " + r["path"].asString();
        line += " #" + compact(w, r["id"]);
    } else if (type == "music") {
        line += r["op"].asString() + " " + r["path"].asString() +
                (r["loop"].asBool() ? " loop" : "") + " volume " + compact(w, r["volume"]);
    } else if (type == "host") {
        line += r["method"].asString() + r["signature"].asString();
        if (!r["arg"].isNull()) line += " " + compact(w, r["arg"]);
        line += r["found"].asBool() ? " found" : " missing";
    } else if (type == "store") {
        line += r["op"].asString();
        // A missing member would read as false, so its presence is checked first; otherwise a
        // store record without "written" would be shown as not written.
        if (r.isMember("written") && !r["written"].asBool()) line += " (not written)";
        if (r.isMember("key")) line += " " + r["key"].asString();
        if (r.isMember("value")) line += " = " + compact(w, r["value"]);
    } else if (type == "loop") {
        line += r["op"].asString();
    } else if (type == "end") {
        line += "the game ended";
    } else if (type == "dump") {
        // The one record of several lines: a line for each node.
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::string tree;
        prettyNode(w, r["tree"], 0, tree);
        // Returned without oneLine(), which would fold the breaks between nodes; prettyNode() has
        // already folded each node's own text.
        return line + '\n' + (tree.empty() ? "    (no scene)\n" : tree);
    } else {
        // Other types print as JSON, from a copy stripped of the three members already shown in
        // the columns.
        Json::Value rest = r;
        for (const char* k : {"f", "t", "type"}) rest.removeMember(k);
        line += compact(w, rest);
    }
    return oneLine(line) + "\n";
}

}  // namespace headless
