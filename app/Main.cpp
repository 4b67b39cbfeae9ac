// Program entry: the application, its look and the one window.
#include "app/Styles.h"
#include "app/TForm1.h"
#include "app/VeloraApplication.h"
#include "app/settings.h"

int main(int argc, char** argv) {
    VeloraApplication app(argc, argv);
    ApplyStyle(SettingsPathFor(QCoreApplication::applicationDirPath(), QStringLiteral("velora")));
    TForm1 form;
    CloseOnTerminationSignals(&form);
    form.show();
    return app.exec();
}
