#include "tools/ttff/StartRecord.h"

const char* StartRecord::ResultName(StartResult result) {
    switch (result) {
    case StartResult::Fix:
        return "fix";
    case StartResult::Timeout:
        return "timeout";
    case StartResult::Failed:
        break;
    }
    return "failed";
}
