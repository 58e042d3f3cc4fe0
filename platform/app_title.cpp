#include "platform/app_title.h"

namespace {

// Never destroyed: a box raised while the process ends may still read it.
Text& Title() {
    static Text* const title = new Text;
    return *title;
}

}  // namespace

void SetAppTitle(const Text& title) { Title() = title; }

const Text& AppTitle() { return Title(); }
