// The statistics image (IM).
#include "app/TForm1.h"

void TForm1::SpeedButton8Click() {}
