// The whole forms layer in one include, and the registration of its classes for creation by
// class name (form text): a static library's classes are only linked when referenced.
#pragma once
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Controls.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/Hints.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/ExtCtrls.h"
#include "ui/vcl/win/StdCtrls.h"

void RegisterVclClasses();
