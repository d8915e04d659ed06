/*
 * Keeps the registered application and the context settings in file-level variables, and passes
 * timing, language and platform requests on to the Director and the platform layer.
 */
#include "engine/application.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"

namespace engine {

namespace {
Application* gInstance = nullptr;
GLContextAttrs gGLContextAttrs;
}  // namespace

Application::Application() {
    if (gInstance) log("Application: a second application object replaces the first");
    gInstance = this;
}

Application::~Application() {
    // The check protects a newer object: if B has replaced A, destroying A leaves B registered.
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::getInstance() {
    return gInstance;
}

void Application::enterBackground() {
    applicationDidEnterBackground();
    // Comes after the game's hook, so that what the hook saves is waited for too. Without a store
    // there is nothing to wait for.
    if (auto* store = SettingsStore::peekInstance()) store->waitForPendingWrites();
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    gGLContextAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return gGLContextAttrs;
}

void Application::setAnimationInterval(double seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

int Application::getCurrentLanguage() const {
    return platform::currentLanguage();
}

std::string Application::getPlatform() const {
    return platform::platformName();
}

bool Application::openURL(const std::string& url) {
    // Nothing on this machine opens pages for the game; the request is only logged.
    log("open URL: %s", url.c_str());
    return true;
}

}  // namespace engine
