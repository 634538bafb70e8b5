#include "platform/qt/app_run.h"

int main(int argc, char** argv) { return brenvoly::run(argc, argv); }
