// LOAD: reading shot files back into the series.
#include "app/TForm1.h"

void TForm1::Button2Click() {}
