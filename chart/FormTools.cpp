// The analysis tools (REFRESH, SYM, CMP, dV) and their background run.
#include "app/TForm1.h"

void TForm1::RequestTool(int) {}
void TForm1::RunToolMessage(int) {}
void TForm1::RefreshShots() {}
std::vector<double> TForm1::SourceValues() const {
    return {};
}
void TForm1::ConnectToolButtonHovers() {}
