// HostBridge: calls static methods of the host application by name and signature ("()V" or
// "(I)V"). Each call looks the method up afresh; a method the host lacks is skipped, not an error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostCall {
    std::string method;
    std::string signature;
    std::optional<int> arg;
    bool found = false;
};

// What a host offers: whether it has a method, and calling it.
class Host {
public:
    virtual ~Host() = default;
    virtual bool hasStaticMethod(const std::string& className, const std::string& method,
                                 const std::string& signature) = 0;
    virtual void callStaticMethod(const std::string& className, const std::string& method,
                                  const std::string& signature, std::optional<int> arg) = 0;
};

class HostBridge {
public:
    static HostBridge* getInstance();
    static void destroyInstance();

    // The host class the game's calls go to.
    static constexpr const char* kHostClass = "org/tuppel/barn/GameActivity";

    // Looks the method up now; when found, calls it synchronously. Returns whether it was found.
    bool callStaticVoidMethod(const std::string& method, const std::string& signature,
                              std::optional<int> arg = std::nullopt);

    // The host (not owned). With none, every method counts as missing.
    void setHost(Host* host) { host_ = host; }
    Host* getHost() const { return host_; }
    // Each call, found or not, goes to the observers as it is made; the bridge keeps no history.
    int addObserver(std::function<void(const HostCall&)> observer);
    void removeObserver(int id);

private:
    HostBridge() = default;
    Host* host_ = nullptr;
    struct Obs {
        int id;
        std::function<void(const HostCall&)> fn;
    };
    std::vector<Obs> observers_;
    int nextObserver_ = 1;
};

// One static method of the host class: its name and its signature.
struct HostMethod {
    const char* name;
    const char* signature;
};

// A host that offers the host activity's methods, logs each call and can be told which methods
// it lacks (desktop, tests, headless).
class RecordingHost : public Host {
public:
    // The host activity's methods, each with its one signature.
    static const std::vector<HostMethod>& activityMethods();

    // Found only by the host class, the name and the signature together, as a real host's lookup.
    bool hasStaticMethod(const std::string& className, const std::string& method,
                         const std::string& signature) override;
    void callStaticMethod(const std::string& className, const std::string& method,
                          const std::string& signature, std::optional<int> arg) override;
    // Every activity method exists unless removed; with setOnly, only the listed ones exist.
    void removeMethod(const std::string& method);
    void setOnly(const std::vector<std::string>& methods);
    void setLogCalls(bool on) { logCalls_ = on; }
    int lookups() const { return lookups_; }

private:
    std::vector<std::string> missing_;
    std::vector<std::string> only_;
    bool onlyMode_ = false;
    bool logCalls_ = true;
    int lookups_ = 0;
};

}  // namespace engine
