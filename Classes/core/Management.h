// Management: the process-wide service object. Holds the run-time flags and counters that outlive a
// scene, ages the four sheep on three free timers, keeps the Christmas-tree ornaments and their
// file, and makes every call to the host activity (analytics, links, store pages, ad panel).
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

class popup_loading;

// One ornament on the Christmas tree: position in the tree's node space, tilt, scale and number.
struct _getObjData {
    int ptx;
    int pty;
    int rotate;
    float scale;
    int idx;
};

class Management : public engine::Node {
public:
    // The one instance, made on first use.
    static Management* sharedManagement();
    // Destroys the instance, if any; the next sharedManagement() makes a fresh one.
    static void releaseManagement();

    ~Management() override;
    void onEnter() override;
    void onExit() override;

    // ---- Sheep care timers
    void startTimer();
    // The wool, stress and hunger ticks; each call is one tick, the elapsed time is not used.
    void setTimer(float dt);
    void setTimerStress(float dt);
    void setTimerHungry(float dt);

    // ---- Ornament file
    std::string getFilePathObj();
    void initObjFileData();
    void readObjData();
    void saveObjData();
    void addObjData(_getObjData record);

    // ---- Host activity
    void sendAnalysisEvent(int code);
    void sendAnalysisEventAndroidStart();
    void openCompanyFace();
    void openCompanyApp();
    void openCompanyHome();
    void openmoreAppsAndroid();
    void crosspromotion(int n);
    void openLexiboo();
    void initKidoz();
    void showKidoz();
    void hideKidoz();
    void showKidozBanner();
    void openReview();
    void moreApps(int n);
    void openShop(int n);

    // ---- Loading popup (the text is not shown)
    void showLoadingPopup(const std::string& text);
    void deleteLoadingPopup();
    // Clears loadingPopup when it is `popup`, which is going away; never makes the instance.
    static void forgetLoadingPopup(popup_loading* popup);

    // ---- Device settings file "devicesetting.json": mute and vibration; a set saves nothing.
    std::string getFilePathDevice();
    void initDeviceData();
    void readDeviceData();
    void saveDeviceData();
    void setMute(bool mute);
    bool getMute();
    void setVibe(bool vibe);
    bool getVibe();

    // ---- Shared state; scenes read and write these directly. None of it is stored.
    bool isMute = false;
    bool isVibe = false;
    popup_loading* loadingPopup = nullptr;  // not owned
    // The parents' page is open over the title page.
    bool isPopupShown = false;
    // No map has been entered since launch.
    bool isFirstMapVisit = true;
    bool isBarnPlayed = false;
    bool isCarrotPlayed = false;
    bool isSheepPlayed = false;
    // The ornaments on the tree, in the order they were hung.
    std::vector<_getObjData> objDataList;
    // Ornament (1 to 3) won and not yet hung; 0 or less means none.
    int pendingOrnament = 0;
    // Entries into either map, for the corner rotation.
    int mapVisitCount = 0;
    // Entries into the barn or the sheep yard (one count), for the ad banner rotation.
    int gameEnterCount = 0;

private:
    Management();
    static Management* instance_;
    // The ornament file read at launch could not be read whole (damaged, of the wrong shape, or
    // far too large): it is moved aside before anything is written over it.
    bool objFileDamaged_ = false;
};
