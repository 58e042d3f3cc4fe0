#include "app/startup.h"
#include "platform/gui/gadgets.h"

int main() {
    // Without a display there is nothing to show: the platform has said so, and the program
    // ends as it does after every other start-up failure, with status 0.
    if (InitPlatform()) StartUp();
    return 0;
}
