// Stands in for the progress window until it exists: no view.
#include "shell/ProgressView.h"

ProgressView* startupProgressView() {
    return nullptr;
}
