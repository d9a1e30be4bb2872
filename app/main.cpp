#include "app/ui/CHourlogApp.h"

int main(int argc, char** argv) {
    CHourlogApp app(argc, argv);
    return app.run();
}
