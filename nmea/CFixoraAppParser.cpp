// Placeholder until the sentence parser lands.
#include "app/CFixoraApp.h"

void CFixoraApp::ParseSentence(const char*) {}
CString CFixoraApp::GetNmeaField(const char*, int) { return CString(); }
double CFixoraApp::CStringToDbl(CString) { return 0; }
int CFixoraApp::CStringToInt(CString) { return 0; }
