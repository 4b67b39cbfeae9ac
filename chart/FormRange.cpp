// The A-B range: markers, membership, status texts, cycling and cutting.
#include "app/TForm1.h"

void TForm1::RangeReset() {}
void TForm1::EnsureMarkers() {}
QString TForm1::RangeModeText() const {
    return QString();
}
QString TForm1::MarkerText() const {
    return QString();
}
bool TForm1::InRange(int, double, double, const std::vector<double>&) const {
    return false;
}
void TForm1::CycleRange() {}
void TForm1::CutToRange(bool, bool) {}
