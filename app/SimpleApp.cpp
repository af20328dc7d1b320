#include "app/SimpleApp.h"
