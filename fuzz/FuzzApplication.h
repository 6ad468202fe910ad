#pragma once

namespace leafcraft::fuzz {

// Makes the one application object that widgets need, on the offscreen
// platform unless another is asked for, the first time it is called.
void StartApplication();

} // namespace leafcraft::fuzz
