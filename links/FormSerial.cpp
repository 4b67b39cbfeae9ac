// Serial link: the port list, opening and closing a port and its reader thread.
#include "app/TForm1.h"

void TForm1::ListComPorts() {}
bool TForm1::OpenSerialPort(bool) { return false; }
void TForm1::CloseSerialPort() {}
void TForm1::Button1Click() {}
void TForm1::StartReadThread() {}
void TForm1::StopReadThread() {}
bool TForm1::SelectPortByName(const QString&) { return false; }
bool TForm1::ReopenLastPort() { return false; }
void TForm1::PurgeSerialInput() {}
