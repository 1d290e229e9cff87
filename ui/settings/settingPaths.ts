// Where other screens lead into the settings screen.
export const LANGUAGE_SETTING_HASH = "#language";
export const LANGUAGE_SETTING_PATH = `/settings${LANGUAGE_SETTING_HASH}`;
