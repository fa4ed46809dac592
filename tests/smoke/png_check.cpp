// png_check FILE WxH: exit 0 when FILE is a PNG of that logical size whose pixels are not all one colour
// and that has a fair share of pixels away from the dominant (background) colour.
#include <QHash>
#include <QImage>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QTextStream out(stdout);
    if (argc != 3) {
        out << "usage: png_check FILE WxH\n";
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        out << "not a readable image\n";
        return 1;
    }
    const QStringList size = QString::fromLatin1(argv[2]).split('x');
    if (size.size() != 2 || image.width() != size[0].toInt() || image.height() != size[1].toInt()) {
        out << "size " << image.width() << "x" << image.height() << " instead of " << argv[2] << "\n";
        return 1;
    }
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            ++counts[image.pixel(x, y)];
        }
    }
    int dominant = 0;
    int total = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        dominant = std::max(dominant, it.value());
        total += it.value();
    }
    // A shell draws panels, text and icons: at least 1 % of the samples differ from the background,
    // and there are more than a handful of colours.
    if (counts.size() < 16 || total - dominant < total / 100) {
        out << "blank: " << counts.size() << " colours, " << (total - dominant) << " of " << total
            << " samples off the background\n";
        return 1;
    }
    return 0;
}
