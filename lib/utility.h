// The utility library of the suite: everything the six programs share.
#pragma once

#include "console.h"
#include "defn.h"
#include "files.h"
#include "freeread.h"
#include "keyread.h"
#include "num2char.h"
#include "numform.h"
#include "processors.h"
#include "runend.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "writmess.h"
