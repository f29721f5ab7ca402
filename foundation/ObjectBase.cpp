#include "ObjectBase.h"
