#include "app/client/Cmain.h"

#include "app/AllPages.h"
#include "artwork/Artwork.h"

namespace orv {

Cmain::Cmain() { name = "Cmain"; }
Cmain::~Cmain() = default;

void Cmain::init() {
    backable = false;
    addChild(artwork::make("BackGround"));
}

void Cmain::loginFn() {}
void Cmain::logoutFn() {}

} // namespace orv
