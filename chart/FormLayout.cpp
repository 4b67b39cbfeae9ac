// Proportional layout of the window's controls and fonts.
#include "app/TForm1.h"

void TForm1::InitLayout() {}
void TForm1::FormResize() {}
