// The program's entry.
#include "Application.h"

int main(int argc, char* argv[]) {
    // The resources live in a static library, whose unreferenced objects the linker would drop.
    Q_INIT_RESOURCE(ovqt);
    ovqt::Application application(argc, argv);
    return 0;
}
