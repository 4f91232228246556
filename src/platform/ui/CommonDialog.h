#pragma once
// The common dialog asks through the prompt layer (platform/prompt/CommonDialog.h), so that logic without a
// window can use it too; the windows that include it from here keep the dialogs' other calls with it.

#include "platform/prompt/CommonDialog.h"
#include "platform/ui/Ui.h"
