#pragma once

// The view of an envelope-computer item that the envelope kernels take: the
// item's end position (the computer compares positions with it to find the
// item; the kernels never read it) followed by its first five parameters,
// whose roles depend on the item kind:
//
//   kind       parameters[0]  [1]          [2]             [3]                [4]
//   Linear     intercept      slope        -               -                  -
//   Stairs     start x        base level   step width      steps per unit x   step height
//   Pulses     start x        first level  second level    half-period width  half periods per unit x
//   Saw        start x        base level   height          teeth per unit x   -
//   Triangles  start x        base level   height          -                  triangles per unit x
//   Sines      start x        midline      half height     -                  phase rate (rad per unit x)
//
// A plain value owned by its item; read by the kernels on any thread.
struct MEnvelopeComputerItemData
{
    double end;
    double parameters[5];
};
