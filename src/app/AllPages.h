#pragma once

#include <functional>
#include <memory>

#include "app/kit/MySprite.h"
#include "app/kit/PageRef.h"
#include "display/Sprite.h"

namespace app {

/// The page host, the bottom layer: the page container in which every top-level page lives
/// (opening screen, customer shell, login, registration, password reset, technician shell), the
/// background beneath it, and the loading counter behind the loading cover.
class AllPages : public display::Sprite {
public:
    AllPages();

    /// The page host of the running application, or nullptr before the root built its layers.
    static AllPages* host();

    /// The page container; the page opened last lies on top.
    static inline display::SpritePtr myAllSp;
    /// The customer shell, once the opening screen has handed over.
    static inline PageRef<MySprite> myCView;
    /// The login page opened last; registration and password reset show it again through here.
    static inline PageRef<MySprite> myLogin;

    PageRef<MySprite> myOpening;
    PageRef<MySprite> myReg;
    PageRef<MySprite> mySView;
    display::SpritePtr myBack;

    /// Makes the first page of the run (the opening screen); replaceable for tests and tools.
    static inline std::function<MySpritePtr()> makeFirstPage;

    static void showUrlLoading();
    static void hideUrlLoading();
    static int loadingCount() { return loadingNum; }

    /// Puts a page on top of the container; it starts its own entry transition.
    static void addPage(const MySpritePtr& page);
    /// Creates the customer shell, keeps it in myCView and puts it on top.
    void addCView();
    /// Hides the customer shell, then opens a new login page (kept in myLogin) on top.
    static void addLogin();
    /// Opens the password reset on top: mode 0 from the login page, 1 from the profile page.
    static void addChage(unsigned mode);
    /// Opens registration on top (kept in myReg).
    void addReg();
    /// Opens the technician's workspace on top (kept in mySView), over the hidden customer shell.
    void addSView();
    /// After TWEEN_TIME, lays the background beneath the page container (once).
    void addBackGround();

    /// Clears the static members (tests build many apps per process).
    static void reset();

private:
    static inline int loadingNum = 0;
    /// The password-reset page opened last.
    static inline PageRef<MySprite> myForget;
    bool backgroundAsked_ = false;
};

} // namespace app
