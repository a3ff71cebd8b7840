#pragma once

// Everything of the display layer in one include.
#include "display/Backend.h"
#include "display/Bitmap.h"
#include "display/Clip.h"
#include "display/EventLoop.h"
#include "display/Shape.h"
#include "display/Sprite.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/Tween.h"
