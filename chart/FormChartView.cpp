// The chart view: series configuration, points, the shot-number view and the velocity-axis scaling.
#include "app/TForm1.h"

void TForm1::SetupChart() {}
void TForm1::LoadChartSettings() {}
void TForm1::AddChartPoint(double, double, bool, double) {}
void TForm1::ClearChartPoints() {}
int TForm1::ChartPointCount() const {
    return 0;
}
double TForm1::ChartPointX(int) const {
    return 0;
}
double TForm1::ChartPointY(int) const {
    return 0;
}
void TForm1::TrimChartPoints() {}
void TForm1::ShowAllShots() {}
void TForm1::UpdateShotAxisRange(bool) {}
void TForm1::UpdateBarWidth(bool) {}
void TForm1::FitVelocityAxis(double) {}
void TForm1::ApplyVelocityAutoMode() {}
void TForm1::ResetChartAxes() {}
void TForm1::SetVelocityAxisAutomatic() {}
void TForm1::SetShotAxisAutomatic(bool) {}
void TForm1::ResetChartAxesToDefault() {}
void TForm1::RepaintChart() {}
bool TForm1::GetShotAxisRange(double&, double&) const {
    return false;
}
void TForm1::SetShotAxisManualRange(double, double) {}
void TForm1::InvalidateChart() {}
bool TForm1::ChartAutoRepaint() const {
    return true;
}
void TForm1::SetChartAutoRepaint(bool) {}
