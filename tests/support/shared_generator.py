"""The process-wide pseudo-random generator as the framework steps it, for
the reference scripts of the tests.

A 48-bit state; one draw replaces it by (state * 0x5DEECE66D + 11) mod 2^48
and yields bits 16 to 47 of the new state (a 32-bit output). A test seeds it
by setting the state."""

MULTIPLIER = 0x5DEECE66D
INCREMENT = 11
MASK = (1 << 48) - 1


class Generator:
    def __init__(self, seed):
        self.state = seed & MASK

    def draw(self):
        self.state = (self.state * MULTIPLIER + INCREMENT) & MASK
        return self.state >> 16

    def coin(self):
        """The lowest bit of one output."""
        return self.draw() & 1

    def draw_all_ones_as_zero(self):
        """One output, an output of all ones counted as 0 (as the
        multiparameters read the generator)."""
        u = self.draw()
        return 0 if u == 0xFFFFFFFF else u


def seed_before(output, low_bits=0):
    """The state whose next draw yields output (with the given low 16 bits
    of the new state): the step run backwards."""
    state = ((output & 0xFFFFFFFF) << 16) | (low_bits & 0xFFFF)
    return ((state - INCREMENT) * pow(MULTIPLIER, -1, 1 << 48)) & MASK
