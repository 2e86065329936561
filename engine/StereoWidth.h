#pragma once

namespace brannoval
{

/** The mid/side width stage at the base rate; at exactly 100 % it leaves the audio untouched. */
class StereoWidth
{
public:
    void prepare (double sampleRate);
    void clear() noexcept;
    void process (float* left, float* right, int numSamples, float widthStart, float widthEnd) noexcept;

private:
    double sampleRate = 44100.0;
};

} // namespace brannoval
