// The shot filter of the window: its rules, the live filter and the FILTER command.
#include "app/TForm1.h"

void TForm1::NormalizeFilterSettings() {}
void TForm1::LoadShotFilter() {}
bool TForm1::LiveFilterRejects(int, double) {
    return false;
}
void TForm1::FilterMemo() {}
