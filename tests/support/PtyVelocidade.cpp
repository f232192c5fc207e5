// The line speed of a pseudo-terminal as the program set it: the serial ports set it through
// termios2 (any rate), which <termios.h> cannot read, so this reader keeps to a file of its own.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vantre::test {

int VelocidadeDaLinha(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return int(tio.c_ospeed);
}

}  // namespace vantre::test
