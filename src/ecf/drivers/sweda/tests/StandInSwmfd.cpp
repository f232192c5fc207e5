// A stand-in of the helper library Sweda's CONVECF needs beside it: the drivers only check that it
// is there.
extern "C" int StandIn_Swmfd() { return 1; }
