/*
 * Passes the game's named calls to whichever host is installed and reports each one to the
 * observers first. The single bridge is made on first use and holds the host pointer and the
 * observer list. A call asks the host whether the method exists, notifies the observers with the
 * answer, and only then invokes it. RecordingHost can stand at the other end: it answers from a
 * fixed table narrowed by its removed or allowed names, and its calls only write log lines.
 */
#include "engine/host_bridge.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

namespace {

HostBridge* gInstance = nullptr;

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

HostBridge* HostBridge::getInstance() {
    if (!gInstance) gInstance = new HostBridge();
    return gInstance;
}

// Drops the observers and the host pointer but does not delete the host. Pointers from an earlier
// getInstance are dead afterwards; the next getInstance builds an empty bridge.
void HostBridge::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

bool HostBridge::callStaticVoidMethod(const std::string& method, const std::string& signature,
                                      std::optional<int> arg) {
    // Looked up afresh on every call: the host may gain or lose methods while the game runs.
    Host* host = host_;
    HostCall call;
    call.method = method;
    call.signature = signature;
    call.arg = arg;
    call.found = host && host->hasStaticMethod(kHostClass, method, signature);
    // Iterates over a copy because an observer may add or remove observers, which would invalidate
    // iterators into the live list. One removed during the round still receives this call.
    auto snapshot = observers_;
    for (auto& o : snapshot) o.fn(call);
    // Uses the host read at the start, so an observer that calls setHost affects only later calls.
    // The old host must outlive this line.
    if (call.found) host->callStaticMethod(kHostClass, method, signature, arg);
    return call.found;
}

int HostBridge::addObserver(std::function<void(const HostCall&)> observer) {
    observers_.push_back({nextObserver_, std::move(observer)});
    return nextObserver_++;
}

// Ids start at 1 and are not reused within one bridge, so an unknown or already removed id does
// nothing.
void HostBridge::removeObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->id == id) {
            observers_.erase(it);
            return;
        }
    }
}

const std::vector<HostMethod>& RecordingHost::activityMethods() {
    static const std::vector<HostMethod> methods = {
        {"trackView", "()V"},
        {"trackEvent", "(I)V"},
        {"openfacebook", "()V"},
        {"openrecompanyapp", "()V"},
        {"openhome", "()V"},
        {"openmoreApps", "()V"},
        {"crosspromotion", "(I)V"},
        {"openlexiboo", "()V"},
        {"addPanelToView", "()V"},
        {"hidePanelToView", "()V"},
        {"addFlexiPointToView", "()V"},
        {"openreview", "()V"},
        {"moreapps", "(I)V"},
        {"openShop", "(I)V"},
    };
    return methods;
}

bool RecordingHost::hasStaticMethod(const std::string& className, const std::string& method,
                                    const std::string& signature) {
    // Counts every query, including those that fail on the class, name or signature.
    ++lookups_;
    if (className != HostBridge::kHostClass) return false;
    const auto& methods = activityMethods();
    if (std::none_of(methods.begin(), methods.end(), [&](const HostMethod& m) {
            return method == m.name && signature == m.signature;
        }))
        return false;
    // The allowed list replaces the removed list instead of combining with it, so setOnly can
    // bring back a method removed earlier.
    if (onlyMode_) return contains(only_, method);
    return !contains(missing_, method);
}

void RecordingHost::callStaticMethod(const std::string& /*className*/, const std::string& method,
                                     const std::string& signature, std::optional<int> arg) {
    if (!logCalls_) return;
    if (arg) {
        log("host call: %s %s %d", method.c_str(), signature.c_str(), *arg);
    } else {
        log("host call: %s %s", method.c_str(), signature.c_str());
    }
}

void RecordingHost::removeMethod(const std::string& method) {
    if (!contains(missing_, method)) missing_.push_back(method);
    // Also drops the name from the allowed list, so removal works in either mode.
    only_.erase(std::remove(only_.begin(), only_.end(), method), only_.end());
}

void RecordingHost::setOnly(const std::vector<std::string>& methods) {
    // Nothing switches this mode off again, and an empty list leaves no method available.
    onlyMode_ = true;
    only_ = methods;
}

}  // namespace engine
