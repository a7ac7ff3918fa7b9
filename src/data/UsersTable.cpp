#include "UsersTable.h"
