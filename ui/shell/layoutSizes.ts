/** The sidebar's width in pixels; it does not follow the root font size. */
export const SIDEBAR_WIDTH = 224;
