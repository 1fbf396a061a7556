#pragma once

// Qt's own French texts: the standard buttons of message and question boxes ("Oui",
// "Non", "Annuler"), the input box and the file chooser, from the translations that Qt
// installs beside itself.
class TQtTranslation
{
public:
    // Installs them in the running application, once however often it is called. False
    // when they are not installed on this computer: the program goes on with Qt's English.
    static bool Install();
};
