// Output folders and file names of the window's files.
#include "app/TForm1.h"
#include "files/naming.h"

#include <QFileInfo>

FileLocations TForm1::ShotFileLocations() const {
    FileLocations locations = SystemFileLocations();
    // Relative folders belong to the program's own folder, the one that holds the settings file, unless the
    // settings live in the user's config folder.
    locations.executableDir =
        options.filesDir.isEmpty() ? QFileInfo(settingsPath).absolutePath() : options.filesDir;
    return locations;
}

void TForm1::InitFileSettings() {
    IniFile ini = Settings();
    ::InitFileSettings(ini, files.locations());
}
