// Tesseract through its C interface, whose functions are looked up in the library when it
// is loaded: only their declarations come from its headers.
#include "conversion/ocr/text_recognition.h"

#include <tesseract/capi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/ocr/recognition_languages.h"
#include "conversion/platform/shared_library.h"
#include "conversion/platform/this_process.h"

namespace quillmere {
namespace {

// The functions of the C interface that are used, each as a pointer of its own type.
struct Functions {
    explicit Functions(const SharedLibrary& library)
        : create(library.function_of<decltype(TessBaseAPICreate)>("TessBaseAPICreate")),
          destroy(library.function_of<decltype(TessBaseAPIDelete)>("TessBaseAPIDelete")),
          init(library.function_of<decltype(TessBaseAPIInit3)>("TessBaseAPIInit3")),
          datapath(library.function_of<decltype(TessBaseAPIGetDatapath)>("TessBaseAPIGetDatapath")),
          set_page_segmentation(library.function_of<decltype(TessBaseAPISetPageSegMode)>(
              "TessBaseAPISetPageSegMode")),
          set_image(library.function_of<decltype(TessBaseAPISetImage)>("TessBaseAPISetImage")),
          set_resolution(library.function_of<decltype(TessBaseAPISetSourceResolution)>(
              "TessBaseAPISetSourceResolution")),
          recognize(library.function_of<decltype(TessBaseAPIRecognize)>("TessBaseAPIRecognize")),
          clear(library.function_of<decltype(TessBaseAPIClear)>("TessBaseAPIClear")),
          iterator(library.function_of<decltype(TessBaseAPIGetIterator)>("TessBaseAPIGetIterator")),
          iterator_text(library.function_of<decltype(TessResultIteratorGetUTF8Text)>(
              "TessResultIteratorGetUTF8Text")),
          iterator_confidence(library.function_of<decltype(TessResultIteratorConfidence)>(
              "TessResultIteratorConfidence")),
          iterator_in_dictionary(
              library.function_of<decltype(TessResultIteratorWordIsFromDictionary)>(
                  "TessResultIteratorWordIsFromDictionary")),
          iterator_numeric(library.function_of<decltype(TessResultIteratorWordIsNumeric)>(
              "TessResultIteratorWordIsNumeric")),
          iterator_next(
              library.function_of<decltype(TessResultIteratorNext)>("TessResultIteratorNext")),
          iterator_delete(
              library.function_of<decltype(TessResultIteratorDelete)>("TessResultIteratorDelete")),
          delete_text(library.function_of<decltype(TessDeleteText)>("TessDeleteText")) {}

    decltype(&TessBaseAPICreate) create;
    decltype(&TessBaseAPIDelete) destroy;
    decltype(&TessBaseAPIInit3) init;
    decltype(&TessBaseAPIGetDatapath) datapath;
    decltype(&TessBaseAPISetPageSegMode) set_page_segmentation;
    decltype(&TessBaseAPISetImage) set_image;
    decltype(&TessBaseAPISetSourceResolution) set_resolution;
    decltype(&TessBaseAPIRecognize) recognize;
    decltype(&TessBaseAPIClear) clear;
    decltype(&TessBaseAPIGetIterator) iterator;
    decltype(&TessResultIteratorGetUTF8Text) iterator_text;
    decltype(&TessResultIteratorConfidence) iterator_confidence;
    decltype(&TessResultIteratorWordIsFromDictionary) iterator_in_dictionary;
    decltype(&TessResultIteratorWordIsNumeric) iterator_numeric;
    decltype(&TessResultIteratorNext) iterator_next;
    decltype(&TessResultIteratorDelete) iterator_delete;
    decltype(&TessDeleteText) delete_text;
};

std::unique_ptr<SharedLibrary> load_library() {
    try {
        return std::make_unique<SharedLibrary>(QUILLMERE_TESSERACT_LIBRARY);
    } catch (const SystemFailure& failure) {
        throw failures::failure("recognition_library_missing",
                                {{"reason", failures::worded(failure).what()}});
    }
}

// One instance of the recogniser, deleted with this.
class Api {
  public:
    // Only a reference to the functions is kept, and the destructor calls through it, so they must
    // outlive this object.
    explicit Api(const Functions& functions) : functions_(functions), api_(functions.create()) {}
    ~Api() { functions_.destroy(api_); }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    TessBaseAPI* get() const { return api_; }

    // Loads the languages' data; false when any is missing.
    bool load(const std::string& languages) {
        // The null data path leaves it to Tesseract to find its data folder; data_folder asks
        // afterwards which one it took. Zero means success.
        return functions_.init(api_, nullptr, languages.c_str()) == 0;
    }

  private:
    const Functions& functions_;
    TessBaseAPI* api_;
};

}  // namespace

namespace {

// The folder the recogniser looked for the data in, after it tried to load a language.
std::filesystem::path data_folder(const Functions& functions, const Api& api) {
    const char* folder = functions.datapath(api.get());
    if (folder == nullptr || *folder == '\0')
        return failures::phrase("recogniser_data_folder");
    const std::string text(folder);
    return std::filesystem::path(std::u8string(text.begin(), text.end())).make_preferred();
}

// Tries each language alone in a fresh instance, because loading the whole list gives a single yes
// or no that does not tell which language failed.
std::vector<std::string> problems_with(const Functions& functions, const std::string& languages) {
    // The recogniser says on standard error what it could not load: the words here say it.
    const StandardErrorCapture quiet;
    std::vector<std::string> problems;
    std::size_t start = 0;
    // For "eng+deu" the rounds take "eng" (0 to 3) and "deu" (4 to 7), then start is 8, past the
    // size of 7, and the loop ends. The "<=" means that an empty piece after a final "+" is tried
    // as well.
    while (start <= languages.size()) {
        // After the last "+" find returns npos, which min brings down to the end of the list.
        const std::size_t end = std::min(languages.find('+', start), languages.size());
        const std::string language = languages.substr(start, end - start);
        if (language == "osd") {
            // The orientation data loads, but recognises nothing.
            problems.push_back(language_problem(language, {}));
        } else if (Api api(functions); !api.load(language)) {
            // The failed instance is still alive in this branch, so it can be asked where it
            // looked.
            problems.push_back(language_problem(language, data_folder(functions, api)));
        }
        start = end + 1;
    }
    return problems;
}

// Whether the recogniser's image library said it could not have the memory for a picture.
// It says so on standard error and goes on without the picture, so that the page would
// come out empty (Leptonica: "Error in pixCreateNoInit: pixdata_malloc fail for data").
bool short_of_memory(const std::string& said) {
    std::string lower(said);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("malloc fail") != std::string::npos ||
           lower.find("calloc fail") != std::string::npos;
}

}  // namespace

// The library is loaded for this call alone and outlives the temporary Functions; the result holds
// strings of its own, so nothing in it depends on the library afterwards.
std::vector<std::string> recognition_language_problems(const std::string& languages) {
    const std::unique_ptr<SharedLibrary> library = load_library();
    return problems_with(Functions(*library), languages);
}

namespace {

// What the words the recogniser read on a page say of whether it read them the right way
// up. Read along lines that run the wrong way (a page turned upside down, or a quarter turn
// that the page's layout analysis took the wrong way round), the words are guesses: on
// pages of prose the recogniser is some 96% sure of each word read upright, and about 30%
// of those read the wrong way up, of which about a quarter are in its dictionary against
// nearly all read upright.
struct WordsRead {
    int words = 0;
    double confidence = 0;  // summed over the words, each from 0 to 100
    int known = 0;          // words in the recogniser's dictionary, or numbers
};

// The fewest words, the least mean confidence and the least share of known words that
// show a page read upright. A page with fewer words (a label, a stamp, a page of figures)
// is looked at for its orientation, as a turned page is.
constexpr int fewest_words_to_judge = 20;
constexpr double least_mean_confidence = 70;
constexpr double least_known_share = 0.5;

WordsRead words_read(const Functions& f, TessBaseAPI* api) {
    WordsRead read;
    TessResultIterator* words = f.iterator(api);
    if (words == nullptr)
        return read;
    do {
        const float confidence = f.iterator_confidence(words, tesseract::RIL_WORD);
        if (confidence < 0)
            continue;  // no word here
        ++read.words;
        read.confidence += confidence;
        if (f.iterator_in_dictionary(words) || f.iterator_numeric(words))
            ++read.known;
    } while (f.iterator_next(words, tesseract::RIL_WORD));
    f.iterator_delete(words);
    return read;
}

bool upright(const WordsRead& read) {
    if (read.words < fewest_words_to_judge)
        return false;
    return read.confidence / read.words >= least_mean_confidence &&
           static_cast<double>(read.known) / read.words >= least_known_share;
}

}  // namespace

struct TextRecognizer::Engine {
    std::unique_ptr<SharedLibrary> library = load_library();
    Functions functions{*library};
    Api api{functions};
    bool orientation_data = false;
};

namespace {

// Loads a list of one language, other than the orientation data, into `api`; false for
// any other list, or when it does not load. For such a list problems_with finds a problem
// exactly when the language does not load, so that it need not be loaded twice to be
// checked first. What the recogniser says while it loads the data is shown once it has
// loaded, as without the check: the words for a failure are problems_with's.
bool loads_alone(Api& api, const std::string& language) {
    if (language.empty() || language == "osd" || language.find('+') != std::string::npos)
        return false;
    std::string said;
    {
        const StandardErrorCapture quiet;
        if (!api.load(language))
            return false;
        said = quiet.text();
    }
    std::fputs(said.c_str(), stderr);
    return true;
}

}  // namespace

TextRecognizer::TextRecognizer(const std::string& languages) : engine_(std::make_unique<Engine>()) {
    if (loads_alone(engine_->api, languages)) {
        set_up_orientation();
        return;
    }
    const std::vector<std::string> problems = problems_with(engine_->functions, languages);
    if (!problems.empty() || !engine_->api.load(languages)) {
        std::string words;
        for (const std::string& problem : problems) {
            words = words.empty()
                        ? problem
                        : failures::phrase("both", {{"first", words}, {"second", problem}});
        }
        if (words.empty())
            words = failures::phrase("language_data_unloadable");
        throw failures::failure("recognition_languages_unusable",
                                {{"languages", languages}, {"reason", words}});
    }
    set_up_orientation();
}

void TextRecognizer::set_up_orientation() {
    // With the orientation data, pages turned by a quarter or half are read upright.
    const char* datapath = engine_->functions.datapath(engine_->api.get());
    std::error_code error;
    engine_->orientation_data =
        datapath != nullptr &&
        std::filesystem::exists(std::filesystem::path(datapath) / "osd.traineddata", error);
}

// Defined here because Engine is complete only in this file, and unique_ptr needs the complete
// type to delete it.
TextRecognizer::~TextRecognizer() = default;

std::string TextRecognizer::recognise(GreyImage image) {
    const Functions& f = engine_->functions;
    TessBaseAPI* api = engine_->api.get();
    // What the recogniser says when it cannot read an image goes to standard error: it is
    // taken from there, for the file's message.
    const StandardErrorCapture said;
    sought_orientation_ = false;
    const auto read = [&](tesseract::PageSegMode mode) {
        f.set_page_segmentation(api, mode);
        const bool recognised = f.recognize(api, nullptr) == 0;
        if (short_of_memory(said.text())) {
            f.clear(api);
            throw std::bad_alloc();
        }
        if (!recognised) {
            f.clear(api);
            std::string words = said.text();
            while (!words.empty() && (words.back() == '\n' || words.back() == '\r'))
                words.pop_back();
            words = words.substr(words.rfind('\n') + 1);
            if (words.empty())
                words = failures::phrase("recogniser_gave_no_reason");
            throw failures::failure("picture_unreadable", {{"reason", words}});
        }
    };
    f.set_image(api, image.pixels.get(), image.width, image.height, 1, image.row_bytes);
    image.pixels.reset();  // the recogniser has copied them
    f.set_resolution(api, image.dots_per_inch);
    // Most pages are upright, and the orientation pass costs a quarter of reading one: a
    // page is read as it lies, and only where what was read does not show it upright is it
    // read again, the orientation found first (from the recogniser's copy of the picture).
    read(tesseract::PSM_AUTO);
    if (engine_->orientation_data && !upright(words_read(f, api))) {
        sought_orientation_ = true;
        read(tesseract::PSM_AUTO_OSD);
    }
    std::string text;
    {
        TessResultIterator* lines = f.iterator(api);
        for (bool more = lines != nullptr; more;
             more = f.iterator_next(lines, tesseract::RIL_TEXTLINE)) {
            char* line = f.iterator_text(lines, tesseract::RIL_TEXTLINE);
            if (line == nullptr)
                continue;
            std::string_view view(line);
            while (!view.empty() && (view.back() == '\n' || view.back() == ' '))
                view.remove_suffix(1);
            if (!view.empty()) {
                if (!text.empty())
                    text.push_back('\n');
                text.append(view);
            }
            f.delete_text(line);
        }
        if (lines != nullptr)
            f.iterator_delete(lines);
    }
    f.clear(api);
    return text;
}

}  // namespace quillmere
