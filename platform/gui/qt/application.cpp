// The Qt application and the registry that owns every gadget.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <string>

#include "platform/gui/gadget_registry.h"
#include "platform/gui/qt/display.h"
#include "platform/gui/qt/gadget.h"
#include "platform/gui/qt/message_view.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/process.h"

namespace {

// Everything the window layer makes lives here until the process ends.
struct Registry {
    std::unique_ptr<QApplication> application;
    std::vector<std::unique_ptr<QWidget>> topLevels;
    GadgetRegistry<Gadget> kept;
    std::vector<std::unique_ptr<Timer>> timers;
};

// Never destroyed: the application and its windows end with the process. Destroyed as a
// static at exit, the application would outlive the Qt globals that it tears down with it.
Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

}  // namespace

bool InitPlatform() {
    InitProcess();
    const WindowSystemChoice choice = ChooseWindowSystemHere();
    if (!choice.usable) {
        std::fputs("harkenwire: no display could be opened\n", stderr);
        return false;
    }
    // The program reads no command line: Qt gets the program's name and, where the program
    // chose the window system itself, that choice. Qt keeps references to argc and argv, so
    // they live as long as the application.
    static std::string platform;
    platform = choice.platform;
    static char name[] = "harkenwire";
    static char option[] = "-platform";
    static char* argv[] = {name, option, platform.data(), nullptr};
    static int argc = 3;
    if (platform.empty()) {
        argv[1] = nullptr;
        argc = 1;
    }
    TheRegistry().application = std::make_unique<QApplication>(argc, argv);
    // Window managers find the icon and the entry of the program by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("harkenwire"));
    return true;
}

void SetAppIcon(const Text& folder) {
    const QDir images(ToQString(folder), QStringLiteral("*.png"));
    QIcon icon;
    for (const QString& name : images.entryList(QDir::Files)) icon.addFile(images.filePath(name));
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

Gadget* KeepGadget(std::unique_ptr<Gadget> gadget, std::unique_ptr<QWidget> topLevel) {
    Registry& registry = TheRegistry();
    if (topLevel) registry.topLevels.push_back(std::move(topLevel));
    return registry.kept.Keep(std::move(gadget));
}

Timer* KeepTimer(std::unique_ptr<Timer> timer) {
    return TheRegistry().timers.emplace_back(std::move(timer)).get();
}

Gadget* MainWindowGadget() { return TheRegistry().kept.mainWindow; }

void FlushAllTextAreas() {
    for (Gadget* area : TheRegistry().kept.textAreas)
        static_cast<MessageView*>(area->widget)->Flush();
}
