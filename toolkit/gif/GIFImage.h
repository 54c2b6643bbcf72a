#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A GIF picture held in memory: empty (no frames) or an animation read from a file.
class TGIFImage {
public:
    // Reads the file anew, whole. Raises EFOpenError when it cannot be opened; the picture is
    // then unchanged. Once the file is open the previous picture is gone.
    void LoadFromFile(const QString& path);
    // The same for a picture already in memory, such as one built into the program.
    void LoadFromData(const QByteArray& contents);
    void Clear();
    bool Empty() const { return data_.isEmpty(); }

    // Called after every change of the picture, for the view that shows it.
    std::function<void()> OnChange;

private:
    void changed() {
        if (OnChange)
            OnChange();
    }

    QByteArray data_;
};

// Reads a whole file, raising EFOpenError "Cannot open file "<full path>". <reason>".
QByteArray readWholeFile(const QString& path);
