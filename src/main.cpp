#include "config/config.h"

int main() { return travlex::BuiltInConfiguration().ReceivedFromName.empty() ? 1 : 0; }
