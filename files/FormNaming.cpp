// Output folders and file names of the window's files.
#include "app/TForm1.h"

void TForm1::InitFileSettings() {}
