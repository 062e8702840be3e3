/*
 * Keeps one process-wide copy of the hooks; readers get a reference.
 */
#include "shell/DialogHooks.h"

namespace {
DialogHooks hooks;
}

void setDialogHooks(const DialogHooks& h) {
    hooks = h;
}
const DialogHooks& dialogHooks() {
    return hooks;
}
