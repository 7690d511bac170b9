// Placeholder until the serial-port connection lands.
#include "app/CFixoraApp.h"

BOOL CFixoraApp::OpenPort() { return FALSE; }
void CFixoraApp::ClosePort() {}
BOOL CFixoraApp::SendCommand(const char*) { return FALSE; }
