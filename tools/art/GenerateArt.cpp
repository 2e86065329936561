// Regenerates the faceplate art and layout.json in the resource folder:
//     brannoval_art <resources folder> [<output folder>]
// The typeface is read from the resource folder; the output folder defaults to it.

#include "tools/art/ArtGenerator.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: brannoval_art <resources folder> [<output folder>]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto output = argc == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : resources;

    juce::MemoryBlock typeface;

    if (! resources.getChildFile ("ArchivoNarrow-Bold.ttf").loadFileAsData (typeface))
    {
        std::cerr << "cannot read ArchivoNarrow-Bold.ttf in " << resources.getFullPathName() << "\n";
        return 1;
    }

    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& file : artGenerator::generate (typeface.getData(), typeface.getSize()))
    {
        const auto target = output.getChildFile (file.fileName);

        if (! target.replaceWithData (file.bytes.getData(), file.bytes.getSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.fileName << " " << file.bytes.getSize() << " bytes\n";
    }

    return 0;
}
