// Autosave of live shots.
#include "app/TForm1.h"

void TForm1::AutosaveShot(const QString&) {}
void TForm1::ResetAutosave(bool) {}
