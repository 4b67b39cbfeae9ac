// Shot files: the TXT/CSV mode and SAVE.
#include "app/TForm1.h"

void TForm1::LoadFileFormat() {}
void TForm1::ShowFileFormat() {}
void TForm1::ToggleFileFormat() {}
void TForm1::ButtonSaveClick() {}
